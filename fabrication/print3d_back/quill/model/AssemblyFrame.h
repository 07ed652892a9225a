#pragma once
// quill::AssemblyFrame: one assembly placed on a printer bed by a rigid
// frame; a vertex p of any of its object meshes (as stored) lands at
// frame.r(p) + frame.t. A tray, what one print job puts on one bed, is a list
// of them in placement order; copies share one assembly. Frames are never
// changed once made: moving a placed assembly means making a new one.

#include "quill/Box.h"
#include "quill/Frame.h"
#include "quill/Object.h"
#include "quill/Ref.h"
#include "quill/Vector.h"

#include <vector>

namespace quill {

class Assembly;

class AssemblyFrame : public Object
{
public:
    QUILL_DECLARE_TYPE(AssemblyFrame);

    virtual ~AssemblyFrame();

    const Ref<Assembly> assembly;
    const Frame<Vector<double, 3>> frame;

protected:
    AssemblyFrame(const Ref<Assembly>& assembly, const Frame<Vector<double, 3>>& frame);

    template <class U, class... A>
    friend Ref<U> make_ref(A&&... args);
};

using Tray = std::vector<Ref<AssemblyFrame>>;

/// The box of every vertex of every object mesh of the assembly, mapped by
/// the frame; empty for an assembly without vertices.
Box<Vector<double, 3>> placed_box(const AssemblyFrame& placed);

}  // namespace quill
