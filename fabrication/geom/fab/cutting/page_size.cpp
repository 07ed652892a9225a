/*
 * The stock keys are read only in the fallback, so an explicit page size never needs them. The
 * comparison with -1 is exact, without a tolerance.
 */
#include "fab/cutting/page_size.h"

#include "fab/common/prop_manager.h"

namespace quillfab {

quill::Vector<double, 2> page_size(const prop_manager& props)
{
    const double width = props.get_value_of<double>("page_width");
    const double height = props.get_value_of<double>("page_height");
    if (width == -1 && height == -1)
        return quill::Vector<double, 2>(props.get_value_of<double>("stock_width"),
                                        props.get_value_of<double>("stock_height"));
    return quill::Vector<double, 2>(width, height);
}

}  // namespace quillfab
