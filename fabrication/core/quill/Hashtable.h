#pragma once
// quill::Hashtable: the core's hash table, keyed by anything quill::Hasher
// hashes (numbers, vectors, mesh handles).

#include "quill/Hasher.h"

#include <boost/unordered_map.hpp>

namespace quill {

template <class K, class V>
using Hashtable = boost::unordered_map<K, V, Hasher>;

}  // namespace quill
