// Parameters of the character and binary SQL types.
#include "brisant/driver/convert/outcome.h"
#include "brisant/driver/convert/parameter/paramconvert_families.h"
#include "lib/dbc/datatypes/convert.h"

namespace ks::driver::convert {

namespace {

bool IsRawCType(SQLSMALLINT c_type) {
    return c_type == SQL_C_CHAR || c_type == SQL_C_BINARY || c_type == SQL_C_DEFAULT ||
           c_type == SQL_C_WCHAR;
}

}  // namespace

DBCRETURN ParamToText(DBCHANDLE queue, const ParameterSource& source, DBCVALUE& value,
                      std::string& bytes) {
    // Characters and bytes are taken as they are. For the rest, each of the two text functions
    // returns false for a C type that is not its own, so the type is unsupported only when both
    // decline.
    if (IsRawCType(source.c_type)) {
        if (!ReadParamChars(queue, source, bytes)) {
            return DBC_ERROR;
        }
    } else if (!NumberCTypeText(source, bytes) && !DatetimeCTypeText(source, bytes)) {
        RegisterNotSupported(queue);
        return DBC_ERROR;
    }
    value.type = DBC_VALUE_CHAR;
    AttachParameterBytes(value, bytes);
    return DBC_SUCCESS;
}

DBCRETURN ParamToBinary(DBCHANDLE queue, const ParameterSource& source, DBCVALUE& value,
                        std::string& bytes) {
    if (source.c_type == SQL_C_BINARY || source.c_type == SQL_C_DEFAULT) {
        if (!ReadParamChars(queue, source, bytes)) {
            return DBC_ERROR;
        }
        value.type = DBC_VALUE_BINARY;
        AttachParameterBytes(value, bytes);
        return DBC_SUCCESS;
    }
    if (!IsTextCType(source.c_type)) {
        RegisterNotSupported(queue);
        return DBC_ERROR;
    }
    // Hexadecimal text, two digits a byte: a lone digit would be lost.
    std::string hex;
    if (!ReadParamChars(queue, source, hex)) {
        return DBC_ERROR;
    }
    // For blanks alone, find_last_not_of gives npos, and npos + 1 wraps to 0, so everything is
    // erased and the result is a binary value of zero bytes.
    hex.erase(hex.find_last_not_of(' ') + 1);
    // "4142" makes two bytes, "414" is refused. Embedded NULs can arrive with an explicit length
    // and are refused too.
    if (hex.size() % 2 != 0 || hex.find('\0') != std::string::npos) {
        RegisterBadCharacter(queue);
        return DBC_ERROR;
    }
    bytes.assign(hex.size() / 2, '\0');
    // Room for one more byte, so that the library's zeroing never meets an
    // empty buffer.
    std::string work(bytes.size() + 1, '\0');
    // The conversion's messages gather on a scratch queue and are moved over whether it succeeded
    // or not. If no scratch queue could be made, they go directly to the caller's queue.
    ScratchQueue scratch = MakeScratchQueue(queue);
    DBCHANDLE hex_queue = scratch ? scratch.get() : queue;
    const DBCRETURN code = DBCCharToBinaryS(hex_queue, reinterpret_cast<KSBYTE_T*>(work.data()),
                                            static_cast<DBCLEN>(work.size()), hex.data(),
                                            static_cast<DBCLEN>(hex.size()));
    if (scratch) {
        DBCMoveMessagesS(queue, scratch.get());
    }
    // Only a negative code fails. After any other, the result is DBC_SUCCESS, with the library's
    // messages already moved.
    if (code < 0) {
        return DBC_ERROR;
    }
    // Leaves out the spare byte of `work`. `bytes` gets its final contents before it is attached
    // to the value.
    bytes.assign(work, 0, hex.size() / 2);
    value.type = DBC_VALUE_BINARY;
    AttachParameterBytes(value, bytes);
    return DBC_SUCCESS;
}

}  // namespace ks::driver::convert
