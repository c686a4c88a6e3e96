// The client's MD5 digest is the mail kit's own; one implementation serves both layers.
#pragma once

#include "platform/mail/Md5.h"

using plat::MD5Context;
using plat::MD5Final;
using plat::MD5Init;
using plat::MD5Update;
