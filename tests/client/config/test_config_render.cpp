// Renders the configuration page, as a person sees it, to PNG files under the build folder:
// the passive set with two loggers and the analog names open, and the active set.
#include "ConfigTestSupport.h"
#include "support/ReferencePicture.h"

#include <QDir>
#include <QLabel>
#include <QPixmap>

namespace {

using configtest::ConfigPageTest;
using P = CCDirectModeConfigDlg;

class ConfigRender : public ConfigPageTest {};

TEST_F(ConfigRender, PassivePageWithLoggers) {
    plat::g_LayoutScaleX = 1.0;
    plat::g_LayoutScaleY = 1.0;
    g_MailSettings.With([](MailSettings& s) {
        s.Address = "alarm@plant.example";
        s.Server = "mail.plant.example";
        s.PW = "secret";
        s.Adress1 = "ops@plant.example";
        s.Adress1Enable = 1;
    });
    P& page = Page();
    page.resize(942, 560);
    for (const char* id : {"000012", "A00007"}) {
        Type(P::IDC_DEVICE_ID, id);
        Type(P::IDC_DEVICE_NAME, std::string("Boiler ") + id);
        Type(P::IDC_SETUP_PW, "123456");
        Type(P::IDC_QUERY_PW, "654321");
        Click(P::IDC_DEVICE_ADD);
    }
    Click(P::IDC_ANALOG_HEADER);
    EXPECT_TRUE(Boxes().empty());
    const QPixmap picture = page.grab();
    const std::string path = TestOutputFolder() + "/config_page_passive.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(path)));
    EXPECT_EQ(picture.width(), 942);
}

TEST_F(ConfigRender, ActivePage) {
    g_Settings.LinkMode = 1;
    g_Settings.UploadInterval = "05 Minute";
    P& page = Page();
    page.resize(942, 560);
    Click(P::IDC_RELAY_HEADER);
    const QPixmap picture = page.grab();
    ASSERT_TRUE(picture.save(QString::fromStdString(TestOutputFolder() + "/config_page_active.png")));
}

} // namespace
