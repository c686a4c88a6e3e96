// One logger of a setup tool's address book: ten texts, then four flags.
#pragma once

#include <string>

struct AddressBookRecord {
    std::string Device_ID;
    std::string Device_Type;
    std::string Phone_Number;
    std::string Enquiry_PWD;
    std::string Setup_PWD;
    std::string Device_IP;
    std::string Device_Port;
    std::string Device_MAC;
    std::string Device_GSMModelCom;
    std::string Device_USBCom;
    int m_ethernetLink = 0;
    int m_gsmLink = 0;
    int m_usbLink = 0; // 1 while this logger is the one on the open serial link
    int m_networkAnswer = 0;
};
