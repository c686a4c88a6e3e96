// What the operator tells the data service about the loggers, in two places of the centre's
// folder, both read at each request so that an edit counts at once:
//   Devices.ini   a section per logger, named by its device ID, with "Name=" and "Type=";
//                 a logger not in it is named by its ID and has the default type
//   Types/        a type definition "<type>.xml" per device type (root "HEALTHCHECK" with the
//                 sections "DeviceEnable", "DeviceFormat", "DeviceName", "DeviceModify")
// The default type, "Kelmar" (this system's loggers: A01-A11, P01-P08, K01-K11, O01-O04), is
// built in and written to Types/ when it is missing there, as a model for the operator's own.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace centre {

class DeviceCatalogue {
public:
    struct Device {
        std::string name, type;
    };
    enum class Definition { Found, Unknown, Broken };

    explicit DeviceCatalogue(std::string folder);

    // Name and type of each logger named.
    std::vector<Device> Describe(const std::vector<std::string>& deviceIds) const;
    // The bytes of a type's definition file. Unknown for a type without one (or a name that is
    // no plain file name); Broken for a file that is not a definition (or too large to serve).
    Definition TypeDefinition(const std::string& type, std::string& bytes) const;
    // Writes the default type's file into Types/ unless one is there; false when it cannot.
    bool InstallDefaultType() const;

    std::string DevicesFile() const;
    std::string TypesFolder() const;

    static constexpr const char* kDefaultType = "Kelmar";
    static constexpr std::size_t kLargestDefinition = 1 << 20;
    // The default type's definition file as it ships.
    static std::string DefaultTypeDefinition();

private:
    std::string m_folder;
};

} // namespace centre
