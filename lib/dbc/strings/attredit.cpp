// Looking up, replacing and removing one keyword of an attribute string.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "lib/base/platform/entryguard.h"
#include "lib/dbc/strings/attr.h"
#include "lib/dbc/strings/attrtoken.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/messages.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

// The text of a caller's argument, up to a NUL inside it.
std::string_view ArgumentText(const KSCHAR_T* text, DBCLEN length) {
    std::string_view argument(text, static_cast<std::size_t>(DBCLengthS(text, length)));
    return argument.substr(0, argument.find('\0'));
}

bool KeywordIs(std::string_view keyword, const KSCHAR_T* Name, DBCLEN cName) {
    return DBCStrCmpS(keyword.data(), static_cast<DBCLEN>(keyword.size()), Name, cName) == 0;
}

// Writes the pairs of the input that have a value, with the replacement (when
// given) in place of every value of keyword `Name` or appended when there is
// none, and without the pairs of `Name` when there is no replacement.
DBCRETURN RewriteAttributes(DBCHANDLE queue, const KSCHAR_T* in, DBCLEN in_length, KSCHAR_T* out,
                            DBCLEN out_max, const KSCHAR_T* Name, DBCLEN cName,
                            std::optional<std::string_view> replacement) {
    if (out == nullptr || out_max <= 0) {
        return DBCGetMsgCodeS(queue);
    }
    const std::string_view name = ArgumentText(Name, cName);
    if (replacement && !(ks::attr::BracesPairUp(name) && ks::attr::BracesPairUp(*replacement))) {
        out[0] = '\0';
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, DBCMSG_INVALID_ARGUMENT_S,
                        std::string(name).c_str());
        return DBCGetMsgCodeS(queue);
    }
    std::string result;
    bool matched = false;
    auto context = ks::attr::MakeContext(in, in_length);
    ks::attr::ATTRTOKEN token{};
    ks::attr::Pair pair{};
    while (ks::attr::NextPair(context, token, pair)) {
        if (!pair.has_value) {
            continue;
        }
        if (!KeywordIs(pair.keyword, Name, cName)) {
            ks::attr::AppendPair(result, pair.keyword, pair.value);
        } else if (replacement) {
            ks::attr::AppendPair(result, pair.keyword, *replacement);
            matched = true;
        }
    }
    if (replacement && !matched) {
        ks::attr::AppendPair(result, name, *replacement);
    }
    // One copy of the whole text: a result too long for the buffer is cut
    // there with one warning.
    const auto length = static_cast<DBCLEN>(std::min<std::size_t>(result.size(), INT32_MAX));
    return DBCStrCpyS(queue, out, out_max, result.data(), length);
}

}  // namespace

DBCRETURN DBCGetAttributeValueS(DBCHANDLE hMsgQueue, const KSCHAR_T* Attributes, DBCLEN cAttributes,
                                const KSCHAR_T* Name, DBCLEN cName, KSCHAR_T* Value,
                                DBCLEN cValueMax) {
    if (Value != nullptr && cValueMax > 0) {
        Value[0] = '\0';
    }
    // The first keyword decides, even when it has no value.
    auto context = ks::attr::MakeContext(Attributes, cAttributes);
    ks::attr::ATTRTOKEN token{};
    ks::attr::Pair pair{};
    while (ks::attr::NextPair(context, token, pair)) {
        if (KeywordIs(pair.keyword, Name, cName)) {
            return DBCStrCpyS(hMsgQueue, Value, cValueMax, pair.value.data(),
                              static_cast<DBCLEN>(pair.value.size()));
        }
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN DBCReplaceAttributeValueS(DBCHANDLE hMsgQueue, const KSCHAR_T* AttributesIn,
                                    DBCLEN cAttributesIn, KSCHAR_T* AttributesOut,
                                    DBCLEN cAttributesOutMax, const KSCHAR_T* Name, DBCLEN cName,
                                    const KSCHAR_T* Value, DBCLEN cValue) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            return RewriteAttributes(hMsgQueue, AttributesIn, cAttributesIn, AttributesOut,
                                     cAttributesOutMax, Name, cName, ArgumentText(Value, cValue));
        },
        ks::dbc::ReportTo(hMsgQueue));
}

DBCRETURN DBCRemoveAttributeS(DBCHANDLE hMsgQueue, const KSCHAR_T* AttributesIn,
                              DBCLEN cAttributesIn, KSCHAR_T* AttributesOut,
                              DBCLEN cAttributesOutMax, const KSCHAR_T* Name, DBCLEN cName) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            return RewriteAttributes(hMsgQueue, AttributesIn, cAttributesIn, AttributesOut,
                                     cAttributesOutMax, Name, cName, std::nullopt);
        },
        ks::dbc::ReportTo(hMsgQueue));
}
