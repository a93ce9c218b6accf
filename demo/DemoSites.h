#pragma once
// The sites of the demo register, as a user types them into "Databáze GSM":
// channel 1 is the water level (mnm - hl_zap + raw / p_koef, metres above sea level),
// channel 2 the water temperature (tepl + raw / t_koef, degrees Celsius).
#include <vector>

#include "data/SiteRegister.h"

namespace vkm::demo {

inline const std::vector<SiteRow>& DemoSites() {
    static const std::vector<SiteRow> sites = {
        {"Žďár", "Žďár n. S. – Sázava", "572,30", "1,25", "1000", "-10", "100"},
        {"Třebíč", "Třebíč – Jihlava, jez", "405,80", "0,80", "1000", "-10", "100"},
        {"Písek", "Písek – Otava, most", "349,50", "1,10", "800", "-10", "100"},
        {"Č.Buděj.", "Č. Budějovice – Malše", "381,20", "0,95", "1000", "-10", "100"},
        {"Úpice", "Úpice – Úpa, vodočet", "410", "0,6", "1250", "-5", "120"},
    };
    return sites;
}

}  // namespace vkm::demo
