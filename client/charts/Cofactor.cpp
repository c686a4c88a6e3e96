/*
 * Looks up a channel's operator and factor in the global ChannelCofactorMap and applies them to a
 * value; any early return from the lookup leaves m_valid false, so Apply hands the value back
 * unchanged.
 */
#include "client/charts/Cofactor.h"

#include "client/records/ClientGlobals.h"
#include "client/records/TextNumbers.h"

double Cofactor::Apply(double value) const {
    if (!m_valid)
        return value;
    if (m_operator == "+")
        return value + m_factor;
    if (m_operator == "*")
        return value * m_factor;
    return value;
}

Cofactor AnalogCofactor(const std::string& deviceId, const std::string& channelId) {
    Cofactor result;
    const int index = TextToInt(channelId.size() >= 2 ? channelId.substr(channelId.size() - 2) : channelId);
    if (index < 0 || index > 14)
        return result;
    auto it = ChannelCofactorMap.find(deviceId);
    if (it == ChannelCofactorMap.end())
        return result;
    const std::string& factor = it->second.m_analogFactors[static_cast<std::size_t>(index)];
    result.m_operator = it->second.m_analogOps[static_cast<std::size_t>(index)];
    const std::size_t slash = factor.find('/');
    if (slash == std::string::npos) {
        result.m_factor = TextToDouble(factor);
    } else {
        const double denominator = TextToDouble(factor.substr(slash + 1));
        // The operator is already stored here, but m_valid is still false, so Apply ignores it and
        // a zero denominator never divides.
        if (denominator == 0)
            return result;
        // "3/4" gives 0.75.
        result.m_factor = TextToDouble(factor.substr(0, slash)) / denominator;
    }
    result.m_valid = true;
    return result;
}
