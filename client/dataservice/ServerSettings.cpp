#include "client/dataservice/ServerSettings.h"

namespace {
const ServerSettings g_ServerSettings;
}

ServerSettings GetCentreSettings() {
    return g_ServerSettings;
}
