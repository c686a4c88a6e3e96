/*
 * Shows six profile radios and turns a click into a request held in globals. g_CurrentProfile is
 * the profile to display, while g_RequestedProfile is ProfileKeep until the user picks a different
 * one. Showing the page reads the first and resets the second, so a request lasts only until the
 * page is shown again.
 */
#include "setup/fenwit/CSelectModel.h"

#include "setup/fenwit/FenwitGlobals.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

CSelectModel::CSelectModel(QWidget* parent) : CSetupPage(parent) {
    static const char* const captions[6] = {
        "Profile #1    [ 2AD, 3DI, 1T, 1H ] ", "Profile #2    [ 2AD, 2DI, 2T, 0H ] ",
        "Profile #3    [ 1AD, 2DI, 2T, 1H ] ", "Profile #4    [ 1AD, 1DI, 3T, 0H ] ",
        "Profile #5    [ 0AD, 1DI, 3T, 1H ] ", "Profile #6    [ 0AD, 4T, 0H ] "};
    AddControl(IDC_PROFILE_TITLE, new QLabel(QStringLiteral(">     Select Device Profile")),
               Dlu(10, 6, 200, 12));
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(Dlu(10, 19, 545, 2));
    // A radio's id is IDC_PROFILE_1 plus its profile value, which the check methods below rely on:
    // value 5 is id 1316, captioned Profile #6, at y 40 + 5 * 26 = 170.
    for (int k = 0; k < 6; ++k) {
        auto* radio = AddControl(IDC_PROFILE_1 + k, new QRadioButton(QString::fromLatin1(captions[k])),
                                 Dlu(60, 40 + k * 26, 240, 14));
        // The page alone decides which radio is ticked (also none).
        radio->setAutoExclusive(false);
        OnCommand(IDC_PROFILE_1 + k, [this, k] { OnBnClickedProfile(k); });
    }
    AddControl(IDC_PROFILE_VERSION, new QLabel(QStringLiteral("Version 1.0.2")), Dlu(490, 6, 70, 12));
    AddControl(plat::IDOK, new QPushButton(QStringLiteral("OK")));
    AddControl(plat::IDCANCEL, new QPushButton(QStringLiteral("Cancel")));
    ShowItem(plat::IDOK, false);
    ShowItem(plat::IDCANCEL, false);
}

// Any value outside 0 to 5, such as -1, matches no radio and so clears them all.
void CSelectModel::CheckOnly(int profile) {
    for (int k = 0; k < 6; ++k)
        SetChecked(IDC_PROFILE_1 + k, k == profile);
}

int CSelectModel::CheckedProfile() const {
    for (int k = 0; k < 6; ++k)
        if (IsChecked(IDC_PROFILE_1 + k))
            return k;
    return -1;
}

void CSelectModel::OnShowWindow(bool show) {
    if (!show)
        return;
    const int profile = g_CurrentProfile;
    // While the profile is unknown no radio is ticked, rather than a wrong one.
    CheckOnly(profile >= 0 && profile <= 5 ? profile : -1);
    g_RequestedProfile = ProfileKeep;
}

void CSelectModel::OnBnClickedProfile(int profile) {
    // Runs even when the profile is unchanged, because a click on a ticked radio that is not
    // exclusive unticks it.
    CheckOnly(profile);
    // Compares with the last pick, not the profile first shown: from 2, clicking 4 and then 2
    // leaves a request for 2, not ProfileKeep.
    if (profile != g_CurrentProfile) {
        g_CurrentProfile = profile;
        g_RequestedProfile = profile;
    }
}
