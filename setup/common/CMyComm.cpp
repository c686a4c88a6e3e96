#include "setup/common/CMyComm.h"

CMyComm::~CMyComm() {
    // The port's receive event must not reach a window that is going away.
    m_port.SetOnComm(nullptr);
    m_port.Close();
}
