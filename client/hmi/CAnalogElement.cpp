/*
 * Keeps an analog element's copy of the newest reading and its settings. TakeNewestPoint refills
 * m_points from the history list and NewestValue interprets what it finds there. Settings arrive
 * either through the property dialog or as a set of strings, and both ways may change which list
 * the element reads.
 */
#include "client/hmi/CAnalogElement.h"

#include "client/hmi/CTemperatureproperity.h"
#include "client/hmi/ElementDialogSettings.h"
#include "client/hmi/ElementText.h"
#include "client/hmi/HmiRegistry.h"

CAnalogElement::CAnalogElement() : m_historyIndex(m_listIndex) {}

void CAnalogElement::TakeNewestPoint(int listIndex) {
    // Cleared before the lookup, so a missing or empty list leaves no reading instead of an old
    // one.
    m_points.clear();
    m_historyIndex = listIndex;
    const LiveDataList* list = ElementPointList(listIndex);
    if (list && !list->empty())
        m_points.push_back(list->back());
}

void CAnalogElement::TakeNewestPointShortening(int listIndex) {
    const LiveDataList* list = ElementPointList(listIndex);
    if (list && list->size() > 2)
        DropOldestElementPoint(listIndex);
    TakeNewestPoint(listIndex);
}

// When this returns false, `value` is left untouched, so the result must be tested first;
// *isDataError is cleared even then.
bool CAnalogElement::NewestValue(double dataError, double& value, bool* isDataError) const {
    if (isDataError)
        *isDataError = false;
    if (m_points.empty() || m_points.front().m_value.empty())
        return false;
    const std::string& text = m_points.front().m_value;
    if (IsDataError(text)) {
        if (isDataError)
            *isDataError = true;
        value = dataError;
    } else {
        value = ElementNumber(text);
    }
    return true;
}

int CAnalogElement::EditProperties() {
    // Owned by the page's window: it opens on that window's screen, centred on it.
    CTemperatureproperity dlg(window());
    const OfferedLimits offered = OfferSharedSettings(*this, dlg);
    const std::string lowText = LimitText(m_lowLimit);
    dlg.m_lowText = lowText;
    if (dlg.DoModal() != plat::IDOK)
        return ElementUnchanged;
    // A delete request counts only together with IDOK, and it returns before any setting is taken
    // over.
    if (dlg.m_deleteRequested)
        return ElementDeleted;
    const bool rebound = TakeSharedSettings(*this, dlg, offered);
    m_lowLimit = LimitFromDialog(m_lowLimit, lowText, dlg.m_lowText);
    // Readings of the former channel are not shown as the new one's.
    if (rebound)
        ClearElementHistory(m_historyIndex);
    return ElementChanged;
}

void CAnalogElement::ApplyElementProperties(ElementPropertyStrings s) {
    // Makes the fixed indexes up to s[16] valid for a shorter set too; the added strings are
    // empty.
    s.resize(17);
    ApplyIdentity(s, 3);
    ApplyScaleAndColours(s, 7, 11);
    m_listIndex = ElementInt(s[15]);
    // EditProperties clears the list named by m_historyIndex, so it has to move along with
    // m_listIndex.
    m_historyIndex = m_listIndex;
    m_alarmSoundSeconds = ElementInt(s[16]);
}
