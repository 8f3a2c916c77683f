// Type information that tells only the type's name: enough for a client to share member ids
// among all objects of one type, and all that the stand-in's objects offer.
#pragma once

#include <oaidl.h>

#include <string_view>

namespace automation::com {

// A new ITypeInfo holding one reference, answering only GetDocumentation(MEMBERID_NIL) with
// name.
ITypeInfo* type_name_info(std::string_view name);

}  // namespace automation::com
