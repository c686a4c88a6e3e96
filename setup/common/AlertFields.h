// What the analog pages of both setup tools do when an alert or scale edit loses the focus: the
// value is checked and put in its five-character form, and a value that contradicts its pair is
// emptied (with a message where the person typed the wrong one).
#pragma once

class CSetupPage;

class AlertFields {
public:
    // Alert High and Low of one channel: Low can be typed only once High holds a value.
    static void OnChangeHigh(CSetupPage& page, int high, int low);
    static void OnKillFocusHigh(CSetupPage& page, int high, int low);
    static void OnKillFocusLow(CSetupPage& page, int high, int low);

    // The scale of one input: upper limit, lower limit and start zero, the upper above the others.
    enum class Scale { Upper, Lower, Zero };
    static void OnKillFocusScale(CSetupPage& page, Scale field, int upper, int lower, int zero);
};
