// A call into a system DLL, which would need the loader to bind an import.
extern "C" __declspec(dllimport) void __attribute__((stdcall)) Sleep(unsigned milliseconds);

extern "C" int __attribute__((stdcall)) DllMainCRTStartup(void*, unsigned, void*) {
  Sleep(1);
  return 1;
}
