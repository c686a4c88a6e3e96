/*
 * Looks up status texts; their order must follow RelayCommand::Status.
 */
#include "client/records/RelayCommand.h"

const char* RelayStatusText(int status) {
    static const char* const texts[] = {"Wait", "Sending", "Succeed", "Fail", "Time Out"};
    return status >= 0 && status < 5 ? texts[status] : "";
}
