#pragma once
// The slicer profile of one printer family (an INI file among the program's
// resources, chosen by the printer's name) and what the slicer is given from
// it: the settings arguments of the sections "Global" and "Normal", and the
// start and end g-code with their tokens filled in. The print temperature
// and the codes are not passed as settings. Reader errors and missing keys
// are the property tree's errors, raised to the caller.

#include <memory>
#include <string>
#include <vector>

#include <boost/property_tree/ptree_fwd.hpp>

namespace prx {

class SlicerSettings
{
public:
    /// The profile file for a printer name (tested in this order, case
    /// sensitive): "Type A" or "series1", "Printrbot" with "Metal",
    /// "Printrbot", anything else.
    static std::string GetProfileFileName(const std::string& sPrinterName);
    /// Its full path: the development resources' "prx/printers/" folder with
    /// the root override, else the program's "resources" folder. Whether the
    /// file exists is the caller's check.
    static std::string GetProfilePath(const std::string& sPrinterName);

    explicit SlicerSettings(const std::string& sProfilePath);
    ~SlicerSettings();

    /// Support everywhere on (nonzero) or off; off also sets the support
    /// angle to -1.
    void SetSupport(int nSupport);
    /// The profile's object position; 0 where missing or not an integer.
    void GetPosition(int& x, int& y) const;
    void SetPosition(int x, int y);
    int GetTemperature() const;
    /// The retraction speed times 100.
    int GetSpeed() const;
    std::string GetStartCode() const;
    std::string GetEndCode() const;
    /// " -s key=value" for every key of "Global" and "Normal" in order, then
    /// the start and end code as two quoted arguments.
    std::string BuildCommandLine() const;
    /// The same as separate arguments for the slicer's argument list: "-s"
    /// and "key=value" per setting, then "-s" "startCode=..." and "-s"
    /// "endCode=..." (no quotes: each is one argument as it stands).
    std::vector<std::string> BuildArguments() const;

private:
    std::unique_ptr<boost::property_tree::ptree> m_profile;
    std::unique_ptr<boost::property_tree::ptree> m_settings;
};

}  // namespace prx
