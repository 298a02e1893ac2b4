/*
 * Translates between argument lists and the XML of movie calls, in both directions. For a call
 * into a movie, buildInvokeRequest wraps the output of argumentsToXml and parseReturnXml reads the
 * answer; for a call from a movie, parseMovieCall takes the name and leaves the values to
 * parseArguments.
 */
#include "toolkit/flash/CuFlashCall.h"

#include "foundation/xml/CzXmlTree.h"
#include "platform/movie/MovieXml.h"

#include <tinyxml.h>

using NzFoundation::CzString;
using NzFoundation::CzXmlNodeList;
using NzFoundation::CzXmlTree;

CzString argumentsToXml(const CuArgumentList& args)
{
    std::u16string out = u"<arguments>";
    // An empty value has no text of its own; as an argument it is written as
    // null so the arguments after it keep their places.
    for (const CuPrimitiveArg& a : args)
        out += a.kind() == CuPrimitiveArg::kEmpty ? std::u16string(u"<null/>") : a.toXml().text();
    out += u"</arguments>";
    return CzString(std::move(out));
}

CuArgumentList parseArguments(const CzXmlNodeList& list)
{
    CuArgumentList out;
    for (size_t i = 0; i < list.count(); ++i) {
        const CzXmlNodeList::Record* r = list.at(i);
        if (!r->node || !r->attribute.empty() || !r->node->ToElement())
            continue; // attributes, text and comments are no arguments
        CuPrimitiveArg value;
        value.fromXml(list, i); // null and undefined keep their place as empty values
        out.push_back(std::move(value));
    }
    return out;
}

CuPrimitiveArg parseReturnXml(const CzString& xml)
{
    CuPrimitiveArg value;
    if (xml.empty())
        return value;
    CzXmlTree tree;
    // The added root gives the query one fixed path whatever element the answer is:
    // "<number>5</number>" is found as record 0 under "/dummy".
    std::string text = "<dummy>" + xml.utf8() + "</dummy>";
    if (!tree.build(text.c_str()))
        return value;
    CzXmlNodeList nodes = tree.selectNodes("/dummy");
    if (!value.fromXml(nodes, 0))
        return CuPrimitiveArg();
    return value;
}

CzString buildInvokeRequest(const CzString& name, const CuArgumentList& args)
{
    // The name stands inside a quoted attribute, where an unescaped quote would end it early.
    std::string out = "<invoke name=\"" + platform::movie::escapeXmlText(name.utf8(), true) + "\" returntype=\"xml\">";
    out += argumentsToXml(args).utf8();
    out += "</invoke>";
    return CzString::fromUtf8View(out);
}

bool parseMovieCall(const CzString& request, CzString& name, CuArgumentList& args)
{
    // Both results are cleared first, so every return of false leaves them empty.
    name.clear();
    args.clear();
    CzXmlTree tree;
    if (!tree.build(request.utf8().c_str()))
        return false;
    CzXmlNodeList found = tree.getNodes("/invoke/name");
    if (found.empty())
        return false;
    name = found.getText(0);
    if (name.empty())
        return false;
    args = parseArguments(tree.selectNodes("/invoke/arguments"));
    return true;
}
