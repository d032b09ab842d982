#pragma once

#include "GalleryRender.h"

namespace gallery
{

/** The editor's pictures: the whole editor for a set of published values, in English and
    French, at zoom 1.0 and 1.45; and the splash card at 0.3, 1.2 and 2.0 s. */
std::vector<Render> editorRenders();

} // namespace gallery
