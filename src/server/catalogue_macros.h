/*
 * Expands catalogue.def rows into C++ values. MORVATEK_MAP and MORVATEK_EACH count their arguments
 * by setting them against a descending list of numbers, then paste the matching numbered helper.
 * Each helper applies f to one argument and passes the rest one level down. MAP puts commas
 * between the results for initializer lists; EACH leaves them side by side. Each argument is a
 * slot written IN(K, n) or OUT(K, n). MORVATEK_SPEC glues that onto a prefix, and the KIND and
 * TYPE tables turn the kind word into a wire::Kind and either a class-name string or nullptr.
 */
#pragma once
// Preprocessor helpers that expand catalogue.def rows. MORVATEK_MAP(f, a, b, c) gives
// f(a), f(b), f(c); rows have at most 20 parameters.
#define MORVATEK_MAP_1(f, x) f(x)
// Each level applies f to its first argument and hands the rest to the level below, so
// MORVATEK_MAP_3(f, a, b, c) gives f(a), f(b), f(c). A row longer than 20 has no numbered helper
// to pick.
#define MORVATEK_MAP_2(f, x, ...) f(x), MORVATEK_MAP_1(f, __VA_ARGS__)
#define MORVATEK_MAP_3(f, x, ...) f(x), MORVATEK_MAP_2(f, __VA_ARGS__)
#define MORVATEK_MAP_4(f, x, ...) f(x), MORVATEK_MAP_3(f, __VA_ARGS__)
#define MORVATEK_MAP_5(f, x, ...) f(x), MORVATEK_MAP_4(f, __VA_ARGS__)
#define MORVATEK_MAP_6(f, x, ...) f(x), MORVATEK_MAP_5(f, __VA_ARGS__)
#define MORVATEK_MAP_7(f, x, ...) f(x), MORVATEK_MAP_6(f, __VA_ARGS__)
#define MORVATEK_MAP_8(f, x, ...) f(x), MORVATEK_MAP_7(f, __VA_ARGS__)
#define MORVATEK_MAP_9(f, x, ...) f(x), MORVATEK_MAP_8(f, __VA_ARGS__)
#define MORVATEK_MAP_10(f, x, ...) f(x), MORVATEK_MAP_9(f, __VA_ARGS__)
#define MORVATEK_MAP_11(f, x, ...) f(x), MORVATEK_MAP_10(f, __VA_ARGS__)
#define MORVATEK_MAP_12(f, x, ...) f(x), MORVATEK_MAP_11(f, __VA_ARGS__)
#define MORVATEK_MAP_13(f, x, ...) f(x), MORVATEK_MAP_12(f, __VA_ARGS__)
#define MORVATEK_MAP_14(f, x, ...) f(x), MORVATEK_MAP_13(f, __VA_ARGS__)
#define MORVATEK_MAP_15(f, x, ...) f(x), MORVATEK_MAP_14(f, __VA_ARGS__)
#define MORVATEK_MAP_16(f, x, ...) f(x), MORVATEK_MAP_15(f, __VA_ARGS__)
#define MORVATEK_MAP_17(f, x, ...) f(x), MORVATEK_MAP_16(f, __VA_ARGS__)
#define MORVATEK_MAP_18(f, x, ...) f(x), MORVATEK_MAP_17(f, __VA_ARGS__)
#define MORVATEK_MAP_19(f, x, ...) f(x), MORVATEK_MAP_18(f, __VA_ARGS__)
#define MORVATEK_MAP_20(f, x, ...) f(x), MORVATEK_MAP_19(f, __VA_ARGS__)
// With the arguments a, b, c the list becomes a, b, c, 20, 19, …, 1. The twenty-first position, N,
// then holds 3, and MORVATEK_MAP_3 is pasted.
#define MORVATEK_NTH(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, _20, \
                     N, ...)                                                                                   \
    MORVATEK_MAP_##N
// __VA_OPT__ makes an empty argument list expand to nothing, so a method without parameters gets
// only the closing entry in its slot array.
#define MORVATEK_MAP(f, ...)                                                                                   \
    __VA_OPT__(MORVATEK_NTH(__VA_ARGS__, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1) \
               (f, __VA_ARGS__))

// MORVATEK_EACH(f, a, b, c) gives f(a) f(b) f(c): for expansions that are statements or members.
#define MORVATEK_EACH_1(f, x) f(x)
// These helpers count and peel arguments exactly like the MAP helpers but put no comma between
// results, so each f(x) can be a complete statement or member declaration.
#define MORVATEK_EACH_2(f, x, ...) f(x) MORVATEK_EACH_1(f, __VA_ARGS__)
#define MORVATEK_EACH_3(f, x, ...) f(x) MORVATEK_EACH_2(f, __VA_ARGS__)
#define MORVATEK_EACH_4(f, x, ...) f(x) MORVATEK_EACH_3(f, __VA_ARGS__)
#define MORVATEK_EACH_5(f, x, ...) f(x) MORVATEK_EACH_4(f, __VA_ARGS__)
#define MORVATEK_EACH_6(f, x, ...) f(x) MORVATEK_EACH_5(f, __VA_ARGS__)
#define MORVATEK_EACH_7(f, x, ...) f(x) MORVATEK_EACH_6(f, __VA_ARGS__)
#define MORVATEK_EACH_8(f, x, ...) f(x) MORVATEK_EACH_7(f, __VA_ARGS__)
#define MORVATEK_EACH_9(f, x, ...) f(x) MORVATEK_EACH_8(f, __VA_ARGS__)
#define MORVATEK_EACH_10(f, x, ...) f(x) MORVATEK_EACH_9(f, __VA_ARGS__)
#define MORVATEK_EACH_11(f, x, ...) f(x) MORVATEK_EACH_10(f, __VA_ARGS__)
#define MORVATEK_EACH_12(f, x, ...) f(x) MORVATEK_EACH_11(f, __VA_ARGS__)
#define MORVATEK_EACH_13(f, x, ...) f(x) MORVATEK_EACH_12(f, __VA_ARGS__)
#define MORVATEK_EACH_14(f, x, ...) f(x) MORVATEK_EACH_13(f, __VA_ARGS__)
#define MORVATEK_EACH_15(f, x, ...) f(x) MORVATEK_EACH_14(f, __VA_ARGS__)
#define MORVATEK_EACH_16(f, x, ...) f(x) MORVATEK_EACH_15(f, __VA_ARGS__)
#define MORVATEK_EACH_17(f, x, ...) f(x) MORVATEK_EACH_16(f, __VA_ARGS__)
#define MORVATEK_EACH_18(f, x, ...) f(x) MORVATEK_EACH_17(f, __VA_ARGS__)
#define MORVATEK_EACH_19(f, x, ...) f(x) MORVATEK_EACH_18(f, __VA_ARGS__)
#define MORVATEK_EACH_20(f, x, ...) f(x) MORVATEK_EACH_19(f, __VA_ARGS__)
#define MORVATEK_EACH_NTH(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, \
                          _20, N, ...)                                                                        \
    MORVATEK_EACH_##N
#define MORVATEK_EACH(f, ...)                                                                                  \
    __VA_OPT__(MORVATEK_EACH_NTH(__VA_ARGS__, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1) \
               (f, __VA_ARGS__))

// Slot descriptions: IN(K, n) / OUT(K, n) -> wire::SlotSpec.
#define MORVATEK_SPEC(x) MORVATEK_SPEC_##x
// For example, IN(TEXT, kod) pasted after MORVATEK_SPEC_ becomes this macro, which stringizes the
// name and pastes the kind word into both tables: SlotSpec{wire::Kind::Text, false, "kod",
// nullptr}.
#define MORVATEK_SPEC_IN(K, n) wire::SlotSpec{MORVATEK_KIND_##K, false, #n, MORVATEK_TYPE_##K}
// A slot with the out flag set counts toward MethodSpec::outputCount instead of inputCount.
#define MORVATEK_SPEC_OUT(K, n) wire::SlotSpec{MORVATEK_KIND_##K, true, #n, MORVATEK_TYPE_##K}

#define MORVATEK_KIND_NONE wire::Kind::None
#define MORVATEK_KIND_TEXT wire::Kind::Text
#define MORVATEK_KIND_INT32 wire::Kind::Int32
#define MORVATEK_KIND_INT64 wire::Kind::Int64
#define MORVATEK_KIND_DOUBLE wire::Kind::Double
#define MORVATEK_KIND_BOOL wire::Kind::Bool
#define MORVATEK_KIND_TABLE wire::Kind::Table
#define MORVATEK_KIND_STREAM wire::Kind::Stream
#define MORVATEK_KIND_JSONARR wire::Kind::JsonArray
#define MORVATEK_KIND_CALLBACK wire::Kind::Callback
// This macro is function-like so that a kind written OBJECT(SomeClass) pastes into a call here.
// The class name is dropped here, while the TYPE table keeps it.
#define MORVATEK_KIND_OBJECT(T) wire::Kind::Object

#define MORVATEK_TYPE_NONE nullptr
#define MORVATEK_TYPE_TEXT nullptr
#define MORVATEK_TYPE_INT32 nullptr
#define MORVATEK_TYPE_INT64 nullptr
#define MORVATEK_TYPE_DOUBLE nullptr
#define MORVATEK_TYPE_BOOL nullptr
#define MORVATEK_TYPE_TABLE nullptr
#define MORVATEK_TYPE_STREAM nullptr
#define MORVATEK_TYPE_JSONARR nullptr
#define MORVATEK_TYPE_CALLBACK nullptr
// The class name is stringized into SlotSpec::objectType or MethodSpec::resultType. Every other
// kind gets nullptr there.
#define MORVATEK_TYPE_OBJECT(T) #T
