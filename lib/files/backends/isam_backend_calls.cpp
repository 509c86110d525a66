// The four call layers as the ISAM back end sees them: key descriptions
// turned into each instance's own layout.
#include "lib/files/backends/isam_backend_calls.h"

#include "lib/base/platform/cisam.h"
#include "lib/isam/isam_calls.h"

namespace ks::files::isam {

namespace {

// Copies the parts in order, with k_nparts serving as both the running count and the next free
// slot, while k_len adds up the bytes of the whole key. Parts of lengths 4 and 6 give k_nparts 2
// and k_len 10; a key without parts gives 0 and 0. The build, add-index and make_native calls of
// each layer all pass through here.
template <typename KeyDesc>
KeyDesc ToKeyDesc(const KeyDescription& key) {
    // The braces zero the description, which the loop relies on: it only ever increments k_nparts
    // and adds to k_len.
    KeyDesc desc{};
    // kDuplicates is the only flag set here, and FromKeyDesc tests that same flag to get `unique`
    // back.
    desc.k_flags = static_cast<std::int16_t>(key.unique ? 0 : cisam::kDuplicates);
    for (const KeyPart& part : key.parts) {
        // Stops before a write beyond the end of k_part. Further parts are dropped without an
        // error and k_len leaves them out too: ten parts in an 8-part layout keep the first eight.
        if (desc.k_nparts == KeyDesc::kParts) {
            break;
        }
        desc.k_part[desc.k_nparts++] = {part.offset, part.length, part.type};
        // The addition is done in int and cut back to 16 bits, so the total holds only up to
        // 32767.
        desc.k_len = static_cast<std::int16_t>(desc.k_len + part.length);
    }
    return desc;
}

// Picks the union member that belongs to a layer's layout. make_native writes through it and
// isstart reads through it, so a key made by one layer must be started by a layer of the same
// layout. There is no general definition: a further layout needs its own specialisation.
template <typename KeyDesc>
KeyDesc& NativeOf(NativeKey& native);
// The layout of three of the layers: cisam, mbp1k and mbp4k.
template <>
cisam::keydesc& NativeOf<cisam::keydesc>(NativeKey& native) {
    return native.narrow;
}
// The wider layout, which only the disam layer uses.
template <>
cisam::disam_keydesc& NativeOf<cisam::disam_keydesc>(NativeKey& native) {
    return native.wide;
}

// The way back from ToKeyDesc, run only after the library's isindexinfo returned 0, so a failed
// call leaves the caller's key as it was. It does not fill key.native; make_native has to do that
// before a start on this key.
template <typename KeyDesc>
void FromKeyDesc(const KeyDesc& desc, KeyDescription& key) {
    key.unique = (desc.k_flags & cisam::kDuplicates) == 0;
    // A caller may reuse one KeyDescription for several keys; without this the parts would pile
    // up.
    key.parts.clear();
    // The count comes from the library, so it is also held to the array's size; a count of zero
    // leaves the key without parts.
    for (int i = 0; i < desc.k_nparts && i < KeyDesc::kParts; ++i) {
        key.parts.push_back(
            {desc.k_part[i].kp_start, desc.k_part[i].kp_leng, desc.k_part[i].kp_type});
    }
}

}  // namespace

// The calls of one call-layer instance, its key description type and names.
#define KS_ISAM_BACKEND_CALLS(layer, prefix, KeyDesc)                                          \
    const CallLayer layer = {                                                                  \
        KeyDesc::kParts,                                                                       \
        ks_##prefix##_init,                                                                    \
        ks_##prefix##_term,                                                                    \
        ks_##prefix##_isopen,                                                                  \
        [](char* name, int reclen, const KeyDescription& key, int mode) {                      \
            KeyDesc desc = ToKeyDesc<KeyDesc>(key);                                            \
            return ks_##prefix##_isbuild(name, reclen, &desc, mode);                           \
        },                                                                                     \
        [](int file, const KeyDescription& key) {                                              \
            KeyDesc desc = ToKeyDesc<KeyDesc>(key);                                            \
            return ks_##prefix##_isaddindex(file, &desc);                                      \
        },                                                                                     \
        ks_##prefix##_isclose,                                                                 \
        ks_##prefix##_iserase,                                                                 \
        [](int file, int number, std::int32_t* info, KeyDescription* key) {                    \
            if (number == 0) {                                                                 \
                cisam::dictinfo dict{};                                                        \
                int result = ks_##prefix##_isindexinfo(file, &dict, 0);                        \
                info[0] = static_cast<std::uint16_t>(dict.di_nkeys);                           \
                info[1] = dict.di_recsize;                                                     \
                info[2] = dict.di_nrecords;                                                    \
                return result;                                                                 \
            }                                                                                  \
            KeyDesc desc{};                                                                    \
            int result = ks_##prefix##_isindexinfo(file, &desc, number);                       \
            if (result == 0) {                                                                 \
                FromKeyDesc(desc, *key);                                                       \
            }                                                                                  \
            return result;                                                                     \
        },                                                                                     \
        [](KeyDescription& key) { NativeOf<KeyDesc>(key.native) = ToKeyDesc<KeyDesc>(key); },  \
        [](int file, KeyDescription& key, int length, char* record, int mode) {                \
            return ks_##prefix##_isstart(file, &NativeOf<KeyDesc>(key.native), length, record, \
                                         mode);                                                \
        },                                                                                     \
        ks_##prefix##_isread,                                                                  \
        ks_##prefix##_iswrite,                                                                 \
        ks_##prefix##_isrewcurr,                                                               \
        ks_##prefix##_isdelcurr,                                                               \
        ks_##prefix##_isrelease,                                                               \
        ks_##prefix##_isreadrun,                                                               \
        ks_##prefix##_readsruns,                                                               \
        &ks_##prefix##_iserrno,                                                                \
        &ks_##prefix##_iserrio,                                                                \
        &ks_##prefix##_isreclen,                                                               \
        ks_##prefix##_problem,                                                                 \
        ks_##prefix##_lock,                                                                    \
    };

// Each line defines one constant table. The initialisers are positional, so their order in the
// macro must follow the fields of CallLayer. For number 0, isindexinfo fills info[0] to info[2]
// even when the call fails and does not touch `key`; for other numbers it leaves `info` alone. The
// key count goes through uint16_t, so a set top bit counts as part of the number and not as a
// sign: 0x8002 gives 32770. Building and adding an index convert the key afresh on each call,
// whereas isstart passes the stored key.native, so make_native must have run first.
KS_ISAM_BACKEND_CALLS(kCisamCalls, cisam, cisam::keydesc)
KS_ISAM_BACKEND_CALLS(kDisamCalls, disam, cisam::disam_keydesc)
KS_ISAM_BACKEND_CALLS(kMbp1kCalls, mbp1k, cisam::keydesc)
KS_ISAM_BACKEND_CALLS(kMbp4kCalls, mbp4k, cisam::keydesc)

}  // namespace ks::files::isam
