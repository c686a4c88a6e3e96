// The GIF walker and decoder take files from outside: any bytes must load or fail cleanly.
#include "client/widgets/GifDecoder.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    GifDecoder gif;
    if (gif.Parse(std::string(reinterpret_cast<const char*>(data), size)))
        for (std::size_t i = 0; i < gif.Frames().size() && i < 8; ++i)
            gif.DecodeFrame(i);
    return 0;
}
