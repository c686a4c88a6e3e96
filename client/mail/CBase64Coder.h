// The client's Base64 coder is the mail kit's own; one implementation serves both layers.
#pragma once

#include "platform/mail/CBase64Coder.h"

using plat::CBase64Coder;
