/*
 * Checks on temporary ini files how the setup codes are loaded, defaulted and validated.
 * CSetupCodes::Load fills values shared by the whole class, so each Load in the sequence replaces
 * what the one before left. A missing entry is written to the file with its default, while a
 * malformed one yields the default in memory only.
 */
#include "platform/system/System.h"
#include "setup/common/CSetupCodes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SetupCodes, WrittenWhenMissingReadOnceAndCheckedAsCredentials) {
    QTemporaryDir dir;
    const std::string ini = dir.path().toStdString() + "/Tool.ini";
    CSetupCodes::Load(ini);
    EXPECT_EQ(CSetupCodes::EnquiryCode(), "HKLNVE");
    EXPECT_EQ(CSetupCodes::SetupCode(), "QWBTRF");
    EXPECT_EQ(plat::GetPrivateProfileString("Access", "Factory_Setup_PWD", "", ini), "520617");
    EXPECT_EQ(CSetupCodes::ModuleKey(), "323739353830");
    EXPECT_EQ(plat::GetPrivateProfileString("Access", "Module_Key", "", ini), "323739353830");

    plat::WritePrivateProfileString("Access", "Setup_Code", "ZXCVBN", ini);
    plat::WritePrivateProfileString("Access", "Enquiry_Code", "AB#DEF", ini); // would break the command
    plat::WritePrivateProfileString("Access", "Module_Key", "A1b2C3d4E5f6", ini);
    CSetupCodes::Load(ini);
    EXPECT_EQ(CSetupCodes::SetupCode(), "ZXCVBN");
    EXPECT_EQ(CSetupCodes::ModuleKey(), "A1b2C3d4E5f6");
    plat::WritePrivateProfileString("Access", "Module_Key", "32373935383", ini); // eleven digits
    CSetupCodes::Load(ini);
    EXPECT_EQ(CSetupCodes::ModuleKey(), "323739353830");
    EXPECT_EQ(CSetupCodes::EnquiryCode(), "HKLNVE");
    EXPECT_EQ(plat::GetPrivateProfileString("Access", "Enquiry_Code", "", ini), "AB#DEF"); // left as typed

    // A second file without codes brings the default back; the Setup_Code changed in Tool.ini does
    // not carry over.
    CSetupCodes::Load(dir.path().toStdString() + "/Other.ini");
    EXPECT_EQ(CSetupCodes::SetupCode(), "QWBTRF");
}
