// The designer's frames: design surface, structure tree, object inspector, component palette.
#pragma once

namespace qv_designer_views {
// Version of the frames' shared drag format (the palette's class drag).
inline constexpr int DesignDragFormatVersion = 1;
}
