// A digital-input lamp drawn as a flat lamp: grey without data, green when normal, red on a
// dark red square in alarm, red alone once the alarm is acknowledged.
#pragma once

#include "client/hmi/CLampElement.h"
#include "client/hmi/CSetiKOProperities.h"
#include "client/hmi/HmiPictures.h"

class CLampEx : public CLampElement {
public:
    CLampEx()
        : CLampElement(CSetiKOProperities::DigitalLamp, {hmipic::FlatLampGrey, hmipic::FlatLampGreen,
                                                         hmipic::FlatLampAlarm, hmipic::FlatLampRed}) {}
    const char* ClassName() const override { return "CLampEx"; }
};
