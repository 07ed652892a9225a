#pragma once
// quill::Tuple: a fixed group of values of different types, as results that
// hand back more than one thing. Read it with std::get or a structured binding.

#include <tuple>

namespace quill {

template <class... T>
using Tuple = std::tuple<T...>;

}  // namespace quill
