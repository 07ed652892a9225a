#pragma once
// The print ticket a 3D job asks for: when the printer does not make its
// own supports, no supports and no raft.

#include <string>

namespace triform {

std::string JobTicket(bool printerMakesSupports);

}  // namespace triform
