// The alarm text and phone alarm pages that the tool holds without a tab: their commands reach
// the simulated logger, their answers come back through the container, and an index taken from
// an answer that no control belongs to is dropped.
#include "DevicePagesFixture.h"

#include "setup/common/CListCtrl.h"
#include "setup/kelmar/pages/CDeviceADAlarm.h"
#include "setup/kelmar/pages/CDeviceINAlarm.h"
#include "setup/kelmar/pages/CDevicePhone.h"

#include <QComboBox>

namespace {

class HeldPages : public DevicePagesFixture {
protected:
    void SetUp() override {
        DevicePagesFixture::SetUp();
        OpenDevicePages();
        m_prompts.Clear();
        m_logger.ClearReceived();
    }
    CDeviceADAlarm& Analog() { return *Pages().AnalogAlarmTextPage(); }
    CDeviceINAlarm& Inputs() { return *Pages().InputAlarmTextPage(); }
    CDevicePhone& Phone() { return *Pages().PhonePage(); }

    // Clicks a Read button and hands the window `reply` as the logger's answer to it.
    void ReadAnswered(plat::Window& page, int readId, const std::string& reply) {
        m_logger.SetFaults({.silent = true});
        const std::size_t before = m_logger.Received().size();
        page.Fire(readId);
        ASSERT_TRUE(m_logger.WaitForReceived(before + 1, std::chrono::milliseconds(2000)));
        Window().DispatchReply(3, reply);
    }
};

} // namespace

TEST_F(HeldPages, AlarmTextsAreSetAndReadBackSlotBySlot) {
    const std::string longest(45, 'x');
    Analog().SetItemText(CDeviceADAlarm::HighEdit(3), longest);
    Click(Analog(), CDeviceADAlarm::HighSet(3));
    Inputs().SetItemText(CDeviceINAlarm::OffEdit(0), "Power lost");
    Click(Inputs(), CDeviceINAlarm::OffSet(0));
    Analog().SetItemText(IDC_ADALARM_RESUME, "All normal");
    Click(Analog(), IDC_ADALARM_RESUME_SET);
    EXPECT_EQ(m_logger.Received(),
              (std::vector<std::string>{"QWBTRF#SMS03:0,45," + longest + "#", "QWBTRF#SMS33:0,10,Power lost#",
                                        "QWBTRF#FTS:10,All normal#"}));
    EXPECT_EQ(m_logger.AlarmText(3), longest);
    EXPECT_EQ(m_logger.AlarmText(33), "Power lost");

    // Each read answer fills the edit of its own slot.
    m_logger.SetAlarmText(25, "A04 below range");
    m_logger.SetAlarmText(14, "Door open");
    Click(Analog(), CDeviceADAlarm::LowRead(3));
    Click(Inputs(), CDeviceINAlarm::OnRead(3));
    Analog().SetItemText(IDC_ADALARM_RESUME, "");
    Click(Analog(), IDC_ADALARM_RESUME_READ);
    EXPECT_EQ(Analog().GetItemText(1040), "A04 below range");
    EXPECT_EQ(Inputs().GetItemText(1232), "Door open");
    EXPECT_EQ(Analog().GetItemText(IDC_ADALARM_RESUME), "All normal");
    EXPECT_TRUE(m_prompts.Texts().empty());

    // Texts that cannot go out are refused before anything is sent.
    m_logger.ClearReceived();
    Analog().SetItemText(CDeviceADAlarm::LowEdit(0), "");
    Analog().Fire(CDeviceADAlarm::LowSet(0));
    Inputs().SetItemText(CDeviceINAlarm::OnEdit(2), "50# off");
    Inputs().Fire(CDeviceINAlarm::OnSet(2));
    ProcessFor(300);
    EXPECT_TRUE(m_logger.Received().empty());
    ASSERT_EQ(m_prompts.Texts().size(), 2u);
    EXPECT_EQ(m_prompts.Texts()[0], "Channel Content is empty");
    EXPECT_NE(m_prompts.Texts()[1].find('#'), std::string::npos) << m_prompts.Texts()[1];
}

TEST_F(HeldPages, AnAnswerForAnotherSlotChangesNoEdit) {
    for (int row = 0; row < CAlarmTextPage::Rows; ++row)
        Analog().SetItemText(CDeviceADAlarm::HighEdit(row), "kept");
    // A High read answered for a Low slot, for a slot past the last and for no slot at all.
    for (const char* reply : {"25->low text", "44->past the end", "9->one digit", "->no slot"})
        ReadAnswered(Analog(), CDeviceADAlarm::HighRead(3), reply);
    ReadAnswered(Analog(), CDeviceADAlarm::LowRead(3), "03->a high slot asked as low");
    for (int row = 0; row < CAlarmTextPage::Rows; ++row) {
        EXPECT_EQ(Analog().GetItemText(CDeviceADAlarm::HighEdit(row)), "kept") << row;
        EXPECT_EQ(Analog().GetItemText(CDeviceADAlarm::LowEdit(row)), "") << row;
    }
    ReadAnswered(Analog(), CDeviceADAlarm::HighRead(3), "10->the last high slot");
    EXPECT_EQ(Analog().GetItemText(CDeviceADAlarm::HighEdit(10)), "the last high slot");
}

TEST_F(HeldPages, APhoneMappingGoesOutWithAllItsChannelsAndComesBackIntoItsColumn) {
    // The simulated logger is a Kelmar-B: five inputs, so 16 rows.
    ASSERT_EQ(Phone().Details()->GetItemCount(), 16);
    EXPECT_TRUE(Inputs().IsItemVisible(CDeviceINAlarm::OnEdit(4)));
    EXPECT_FALSE(Inputs().IsItemVisible(CDeviceINAlarm::OnEdit(5)));

    Phone().Fire(IDC_PHONE_SEND);
    EXPECT_EQ(m_prompts.Texts(), std::vector<std::string>{"Please Select Channel first."});

    auto* choice = Phone().ItemAs<QComboBox>(IDC_PHONE_CHOICE);
    choice->setCurrentIndex(2);
    Phone().Fire(IDC_PHONE_CHOICE, plat::Notify::SelChange);
    Phone().Details()->SetItemText(0, 1, "SMS");
    Phone().Details()->SetItemText(11, 1, "Both");
    Phone().Details()->SetItemText(15, 1, "Call");
    Click(Phone(), IDC_PHONE_SEND);
    const std::string digits = "1000000000030002000000";
    ASSERT_EQ(m_logger.Received(), std::vector<std::string>{"QWBTRF#CPH3:" + digits + "#"})
        << "22 digits, the rows the model lacks as 0";
    EXPECT_EQ(m_logger.Setting("CPH3"), digits);
    CListCtrl* status = Phone().Status();
    EXPECT_EQ(status->GetItemText(0, 3), "SMS");
    EXPECT_EQ(status->GetItemText(11, 3), "Both");
    EXPECT_EQ(status->GetItemText(15, 3), "Call");
    EXPECT_EQ(status->GetItemText(1, 3), "None");

    // A phone number from the text that has no column is dropped.
    Phone().ParseCphReply("QWBTRF#CPH9:3333333333333333333333#");
    Phone().ParseCphReply("QWBTRF#CPH0:3333333333333333333333#");
    Phone().ParseCphReply("QWBTRF#CPH");
    for (int n = 1; n <= CDevicePhone::Phones; ++n)
        EXPECT_NE(status->GetItemText(1, n), "Both") << n;
}
