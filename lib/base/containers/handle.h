// The untyped handle of the base layer (a stream and a tree cursor are one).
#pragma once

using KSHANDLE = void*;
