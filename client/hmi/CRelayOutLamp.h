// A relay-output lamp drawn as a power button: grey while the relay state is unknown, green when
// off, red when on; any other state draws nothing.
#pragma once

#include "client/hmi/CLampElement.h"
#include "client/hmi/CSetiKOProperities.h"
#include "client/hmi/HmiPictures.h"

class CRelayOutLamp : public CLampElement {
public:
    CRelayOutLamp()
        : CLampElement(CSetiKOProperities::RelayLamp,
                       {hmipic::PowerButtonGrey, hmipic::PowerButtonGreen, hmipic::PowerButtonRed, 0}) {}
    const char* ClassName() const override { return "CRelayOutLamp"; }
};
