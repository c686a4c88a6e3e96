// The Modbus meter page against the simulated logger.
#include "DevicePagesFixture.h"

#include "setup/kelmar/pages/CDeviceModbusMeter.h"

using ModbusPage = DevicePagesFixture;
using Row = CDeviceModbusMeter::Row;

// Reads a stored register row, changes rows and both ports' settings, compares the exact commands
// in the order of the clicks, and reads everything back into an emptied page.
TEST_F(ModbusPage, RegistersAndPortsAreReadSetAndReadBack) {
    // The four parts fill one row in order: slave, data address, data type and meter type. Meter
    // code 2 is shown as the RS232 meter, and the RS485 choice made below goes out as 1.
    m_logger.SetSetting("ZDPU1", "017,00300,8,2");
    OpenDevicePages();
    ClickTab(5);
    CDeviceModbusMeter& m = *Pages().ModbusPage();
    const Row zp05 = CDeviceModbusMeter::IntegerRow(0);
    ASSERT_TRUE(ProcessUntil([&] { return m.GetItemText(zp05.slave) == "017" && !Window().ReadingReply(); }));
    EXPECT_EQ(m.GetItemText(zp05.address), "00300");
    EXPECT_EQ(m.GetItemText(zp05.type), "8");
    EXPECT_EQ(m.GetItemText(zp05.meter), "RS232 Modbus Meter");
    EXPECT_EQ(m.GetItemText(IDC_MB_232_BAUD), "9600");
    EXPECT_EQ(m.GetItemText(IDC_MB_232_COMMAND), "Modbus-RS232_04");
    EXPECT_EQ(m.GetItemText(IDC_MB_485_DELAY), "019");

    // FloatRow(2) is sent as ZDAD3, rows counting from 0. The tidying calls stand in for the focus
    // leaving and pad 7 to 007 and 12 to 00012.
    const Row zad14 = CDeviceModbusMeter::FloatRow(2);
    m.SetItemText(zad14.slave, "7");
    m.NormaliseSlaveAddress(zad14.slave);
    m.SetItemText(zad14.address, "12");
    m.NormaliseDataAddress(zad14.address);
    Choose(m, zad14.type, "5");
    Choose(m, zad14.meter, "RS485 Modbus Meter");
    m_seen = m_logger.Received().size();
    Click(m, zad14.set);
    // Typed with all three digits because no tidying call follows. The other fields keep what was
    // read, and the command carries the whole row: 001,00300,8,2.
    m.SetItemText(zp05.slave, "001");
    Click(m, zp05.set);
    // Choosing a baud rate also fills in the delay, here 39 for 4800. It is sent as 039 and
    // therefore comes back with three digits after the re-read.
    Choose(m, IDC_MB_485_BAUD, "4800");
    EXPECT_EQ(m.GetItemText(IDC_MB_485_DELAY), "39");
    Choose(m, IDC_MB_485_PARITY, "EVEN");
    Click(m, IDC_MB_485_SETUP);
    Choose(m, IDC_MB_485_COMMAND, "ABB Flow Meter");
    Click(m, IDC_MB_485_SEND_COMMAND);
    Choose(m, IDC_MB_232_BAUD, "19200");
    // The blank after ODD is part of the text being chosen.
    Choose(m, IDC_MB_232_PARITY, "ODD ");
    Click(m, IDC_MB_232_SETUP);
    EXPECT_EQ(NewlyReceived(), (std::vector<std::string>{
                                   "QWBTRF#ZDAD3:007,00012,5,1#", "QWBTRF#ZDPU1:001,00300,8,2#",
                                   "QWBTRF#MR485B:2,2,039#", "QWBTRF#MR485X:05#", "QWBTRF#MR232B:4,1#"}));
    EXPECT_EQ(Window().ResultLine(), "Command Success");

    m.ClearPage();
    Click(Pages(), IDC_PAGES_CHECK);
    ASSERT_TRUE(
        ProcessUntil([&] { return !m.GetItemText(zad14.slave).empty() && !Window().ReadingReply(); }));
    EXPECT_EQ(m.GetItemText(zad14.slave), "007");
    EXPECT_EQ(m.GetItemText(zad14.type), "5");
    EXPECT_EQ(m.GetItemText(IDC_MB_485_BAUD), "4800");
    EXPECT_EQ(m.GetItemText(IDC_MB_485_DELAY), "039");
    EXPECT_EQ(m.GetItemText(IDC_MB_485_COMMAND), "ABB Flow Meter");
    EXPECT_EQ(m.GetItemText(IDC_MB_232_BAUD), "19200");
    EXPECT_EQ(m.GetItemText(IDC_MB_232_COMMAND), "Modbus-RS232_04"); // kept with the line settings
}

// Each case fires one button with something lacking and expects exactly one prompt. The cases
// share one page and run in order, so what an earlier one filled in is still there for the later
// ones.
TEST_F(ModbusPage, RefusalsSendNothing) {
    // The Modbus tab is not opened, so its fields have not been filled from the logger and the
    // "fill in" prompts can appear.
    OpenDevicePages();
    CDeviceModbusMeter& m = *Pages().ModbusPage();
    const Row row = CDeviceModbusMeter::FloatRow(0);
    struct Case {
        int button;
        std::function<void()> arrange;
        const char* message;
    };
    const Case cases[] = {
        {row.set, [] {},
         "ZDAD1: fill in SADR and Data ADR and choose the Data Type and the Modbus Meter Type."},
        {row.set,
         [&] {
             // Three of the four fields are filled; the missing meter type alone still brings the
             // same prompt.
             m.SetItemText(row.slave, "001");
             m.SetItemText(row.address, "00001");
             Choose(m, row.type, "0");
         },
         "ZDAD1: fill in SADR and Data ADR and choose the Data Type and the Modbus Meter Type."},
        {IDC_MB_232_SETUP, [] {}, "Please fill in Baud Rate."},
        {IDC_MB_232_SETUP, [&] { Choose(m, IDC_MB_232_BAUD, "1200"); }, "Please fill in Parity."},
        {IDC_MB_485_SETUP, [&] { Choose(m, IDC_MB_485_PARITY, "NONE"); }, "Please fill in Baud Rate."},
        {IDC_MB_485_SETUP,
         [&] {
             // The baud rate comes first because choosing it fills in the delay; emptied before
             // that, the delay would be back and the prompt would not come.
             Choose(m, IDC_MB_485_BAUD, "1200");
             m.SetItemText(IDC_MB_485_DELAY, "");
         },
         "Please fill in Delay Time."},
        {IDC_MB_232_SEND_COMMAND, [] {}, "Please fill in Modbus Command."},
        {IDC_MB_485_SEND_COMMAND, [] {}, "Please fill in Modbus Command."},
    };
    for (const Case& c : cases) {
        m_prompts.Clear();
        c.arrange();
        m.Fire(c.button);
        EXPECT_EQ(m_prompts.Texts(), std::vector<std::string>{c.message});
    }
    // Lets the event loop run a while, so that a command sent late would arrive before the check.
    ProcessFor(200);
    EXPECT_TRUE(NewlyReceived().empty());
}

// Checks the range limits, the five-character form of the transducer values, and a reply in which
// one field has an unexpected length.
TEST_F(ModbusPage, FieldsAreTidiedAndRepliesOfOtherShapesLeaveThemAlone) {
    Window();
    CDeviceModbusMeter& m = *Pages().ModbusPage();
    const Row row = CDeviceModbusMeter::FloatRow(0);
    // Both values lie just outside their field, 300 over 255 and 70000 over 65535; the refused
    // slave edit is emptied.
    m.SetItemText(row.slave, "300");
    m.NormaliseSlaveAddress(row.slave);
    m.SetItemText(row.address, "70000");
    m.NormaliseDataAddress(row.address);
    EXPECT_EQ(m_prompts.Texts(), (std::vector<std::string>{"SADR value should be within 1 and 255.",
                                                           "Data ADR value should be within 1 and 65535."}));
    EXPECT_EQ(m.GetItemText(row.slave), "");
    // Accepted values become five characters long. Zeros go behind the point, which is added if
    // needed ("5" to 5.000), but four whole digits leave no room for decimals and get a zero in
    // front: 01234. A value starting with the point is refused and emptied.
    const std::pair<const char*, const char*> values[] = {
        {"5", "5.000"}, {"1234", "01234"}, {"2.5", "2.500"}, {"12.", "12.00"}, {"220.", "220.0"}, {".5", ""}};
    for (const auto& [typed, shown] : values) {
        m.SetItemText(IDC_MB_VOLTAGE, typed);
        m.NormaliseTransducerValue(IDC_MB_VOLTAGE);
        EXPECT_EQ(m.GetItemText(IDC_MB_VOLTAGE), shown) << typed;
    }
    // The odd RS232B field is passed over without ending the parse: ZDAD2 after it still reaches
    // FloatRow(1), and the integer row of the same index stays empty.
    m.ParseModbusReply("#STC6:1;RS232B:1,2,3;ZDAD2:005,00007,3,1;#");
    EXPECT_EQ(m.GetItemText(IDC_MB_232_BAUD), ""); // five characters: left alone
    EXPECT_EQ(m.GetItemText(CDeviceModbusMeter::FloatRow(1).address), "00007");
    EXPECT_EQ(m.GetItemText(CDeviceModbusMeter::IntegerRow(1).address), "");
}
