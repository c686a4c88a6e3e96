// Step 2 of the wizard: one of the logger's six input profiles. Shows the profile the logger
// reported; choosing another asks Next to program it.
#pragma once

#include "setup/common/CSetupPage.h"

inline constexpr int IDC_PROFILE_1 = 1311; // profiles 1 to 6: 1311 to 1316
inline constexpr int IDC_PROFILE_TITLE = 1318;
inline constexpr int IDC_PROFILE_VERSION = 1319;

class CSelectModel : public CSetupPage {
    Q_OBJECT
public:
    enum : int { IDD = 164 };

    explicit CSelectModel(QWidget* parent = nullptr);

    void OnShowWindow(bool show);
    // Profile value 0 to 5 (the radio 1311 + value).
    void OnBnClickedProfile(int profile);
    // The ticked radio's profile value, -1 for none.
    int CheckedProfile() const;

private:
    void CheckOnly(int profile);
};
