// Leak checking of the 3D tests: the rasterizer library keeps allocations of its own for the life
// of the process (made when a context is first made current); they are not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libOSMesa.so\nleak:libLLVM\nleak:libgallium\n"; }
