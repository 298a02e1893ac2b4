#pragma once
// The external-call texts between a program and its movies:
// - a call into a movie: "<invoke name=\"f\" returntype=\"xml\"><arguments>..
//   </arguments></invoke>", and the movie's answer (a value's XML);
// - a call from a movie: the same invoke shape, read into a name and an
//   argument list.
// Names and texts are escaped; an argument the reader does not know (null,
// undefined) stays in its place as an empty value.

#include "foundation/core/CzString.h"
#include "toolkit/flash/CuPrimitiveArg.h"

namespace NzFoundation {
class CzXmlNodeList;
}

// "<arguments>...</arguments>" (an empty element for no arguments; an empty
// value is written "<null/>").
NzFoundation::CzString argumentsToXml(const CuArgumentList& args);
// Every element record of the list in order; elements that are no value
// become empty values.
CuArgumentList parseArguments(const NzFoundation::CzXmlNodeList& list);
// A movie's answer; an empty value for no answer or an unknown element.
CuPrimitiveArg parseReturnXml(const NzFoundation::CzString& xml);

NzFoundation::CzString buildInvokeRequest(const NzFoundation::CzString& name, const CuArgumentList& args);
// False (nothing to do) for a text that does not parse or has no name.
bool parseMovieCall(const NzFoundation::CzString& request, NzFoundation::CzString& name, CuArgumentList& args);
