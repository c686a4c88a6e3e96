// What the eleven elements of one analog reading share (thermometers, scales, charts, dials,
// pie and fan): the analog key set, the analog property dialog, their own copy of the newest
// points of their history list, and the reading of a point's value.
#pragma once

#include "client/hmi/CDrawElement.h"
#include "client/records/PointLists.h"

class CAnalogElement : public CDrawElement {
public:
    CAnalogElement();

    int EditProperties() override;
    void ApplyElementProperties(ElementPropertyStrings strings) override;

    // The history list the element reads (a copy of m_listIndex).
    int m_historyIndex = 0;
    // The points on show, as taken from the history list by UpdateFromChannel.
    LiveDataList m_points;

protected:
    // m_points = the newest point of the history list alone (empty when the list is).
    void TakeNewestPoint(int listIndex);
    // The same for the thermometers, which also drop the list's oldest point while it holds
    // more than two: one point a refresh.
    void TakeNewestPointShortening(int listIndex);
    // The newest point's value: false when there is no point or its text is empty; "data
    // error" reads as `dataError`, any other text as its leading number.
    bool NewestValue(double dataError, double& value, bool* isDataError = nullptr) const;
};
