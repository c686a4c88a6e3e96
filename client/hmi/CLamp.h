// A digital-input lamp drawn as a lamp with a metal ring: grey without data, green when normal, red on a
// dark red square in alarm, red alone once the alarm is acknowledged.
#pragma once

#include "client/hmi/CLampElement.h"
#include "client/hmi/CSetiKOProperities.h"
#include "client/hmi/HmiPictures.h"

class CLamp : public CLampElement {
public:
    CLamp()
        : CLampElement(CSetiKOProperities::DigitalLamp,
                       {hmipic::LampGrey, hmipic::LampGreen, hmipic::LampAlarm, hmipic::LampRed}) {}
    const char* ClassName() const override { return "CLamp"; }
};
