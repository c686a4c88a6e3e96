// A relay-output lamp drawn as a rocker switch: grey while the relay state is unknown, green when
// off, red when on; any other state draws nothing.
#pragma once

#include "client/hmi/CLampElement.h"
#include "client/hmi/CSetiKOProperities.h"
#include "client/hmi/HmiPictures.h"

class CRelayOutLampEx : public CLampElement {
public:
    CRelayOutLampEx()
        : CLampElement(CSetiKOProperities::RelayLamp,
                       {hmipic::SwitchGrey, hmipic::SwitchOff, hmipic::SwitchOn, 0}) {}
    const char* ClassName() const override { return "CRelayOutLampEx"; }
};
