/*
 * Checks the text of an edit that has just lost the focus and writes back its formatted value. The
 * focus handlers share one path: an empty edit is skipped, FormatAlertValue returns the field or
 * the codes F and B for a refused text, and AlertNumber compares the result with the paired edits.
 * Nothing is kept between calls, as the edits on the page hold the state.
 */
#include "setup/common/AlertFields.h"

#include "platform/ui/Prompt.h"
#include "setup/common/AlertValue.h"
#include "setup/common/CSetupPage.h"

#include <string>

void AlertFields::OnChangeHigh(CSetupPage& page, int high, int low) {
    if (!page.GetItemText(high).empty())
        page.EnableItem(low, true);
}

void AlertFields::OnKillFocusHigh(CSetupPage& page, int high, int low) {
    // Low is disabled before the checks, so an empty or refused High leaves it disabled.
    page.EnableItem(low, false);
    const std::string text = page.GetItemText(high);
    if (text.empty())
        return;
    const std::string v = FormatAlertValue(text);
    if (v == "F") {
        plat::MessageBox(&page, "Analog Channel Alert High is Illegal Characters !");
        return;
    }
    if (v == "B") {
        plat::MessageBox(&page, "Analog Channel Alert High is Five Digits !");
        return;
    }
    const std::string lowText = page.GetItemText(low);
    // Equal values count as a contradiction too. With Low at 7.000, typing 5 in High gives 5.000
    // and empties Low without a message. An empty Low is left out because it would compare as 0.
    if (!lowText.empty() && AlertNumber(v) <= AlertNumber(lowText))
        page.SetItemText(low, "");
    page.SetItemText(high, v);
}

void AlertFields::OnKillFocusLow(CSetupPage& page, int high, int low) {
    const std::string text = page.GetItemText(low);
    if (text.empty())
        return;
    const std::string v = FormatAlertValue(text);
    if (v == "F") {
        plat::MessageBox(&page, "Analog Channel Alert Low is Illegal Characters !");
        return;
    }
    if (v == "B") {
        plat::MessageBox(&page, "Analog Channel Alert Low is Five Digits !");
        return;
    }
    // High must be strictly greater, and an empty High counts as 0. With High at 12.00, typing 12
    // in Low gives 12.00 and is refused.
    if (AlertNumber(page.GetItemText(high)) <= AlertNumber(v)) {
        page.SetItemText(low, "");
        plat::MessageBox(&page, "Analog Channel Alert Low is Error !");
        return;
    }
    page.SetItemText(low, v);
}

void AlertFields::OnKillFocusScale(CSetupPage& page, Scale field, int upper, int lower, int zero) {
    const int id = field == Scale::Upper ? upper : field == Scale::Lower ? lower : zero;
    const std::string text = page.GetItemText(id);
    if (text.empty())
        return;
    const std::string v = FormatAlertValue(text);
    if (v == "F" || v == "B") {
        // Unlike the alert edits, which keep a refused text on screen, a scale edit is emptied.
        page.SetItemText(id, "");
        // The upper limit's texts carry two blanks, as the tools have always shown them.
        plat::MessageBox(&page, v == "B"                ? "Analog Channel Alert  is Five Digits !"
                                : field == Scale::Upper ? "Analog Channel Alert  is Illegal Characters !"
                                                        : "Analog Channel Alert is Illegal Characters !");
        return;
    }
    const double value = AlertNumber(v);
    // Upper is compared with both others, but Lower and Zero only with Upper and not with each
    // other. An empty edit reads as 0. With Upper at 100.0, a Zero of 100 is wrong because 100 <=
    // 100.
    const bool wrong = field == Scale::Upper ? AlertNumber(page.GetItemText(lower)) >= value ||
                                                   AlertNumber(page.GetItemText(zero)) >= value
                                             : AlertNumber(page.GetItemText(upper)) <= value;
    if (wrong) {
        page.SetItemText(id, "");
        plat::MessageBox(&page, field == Scale::Upper   ? "Analog Channel Alert High is Error !"
                                : field == Scale::Lower ? "Analog Channel Alert Low is Error !"
                                                        : "Analog Channel Alert Zero is Error !");
        return;
    }
    page.SetItemText(id, v);
}
