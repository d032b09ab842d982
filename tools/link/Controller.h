#pragma once

#include "link/ProductionLayout.h"

#include <cstdint>
#include <vector>

namespace ardix::linktool
{

/** This tool as the controller of an entry of the production link, as a sibling plug-in acts:
    it writes its token and beats, rewrites `current` under the sequence counter and stamps the
    settings of given cells. An owner that changes detaches it; it then attaches again and rewrites
    what it wrote. */
class Controller
{
public:
    using Settings = merok::link::prod::Settings;

    struct CellSettings
    {
        std::int64_t first, last;
        Settings settings;
    };

    Controller (merok::link::prod::Entry& entry, long long token, std::vector<CellSettings> cells,
                const Settings* current);

    /** Refreshes the heartbeat; attaches again when the owner detached this controller. Returns
        true when it had to. */
    bool beat();

    /** Gives the entry up, unless another controller has taken it meanwhile. */
    void detach();

private:
    void attach();

    merok::link::prod::Entry& entry;
    const long long token;
    const std::vector<CellSettings> cells;
    const bool hasCurrent;
    Settings current {};
};

} // namespace ardix::linktool
