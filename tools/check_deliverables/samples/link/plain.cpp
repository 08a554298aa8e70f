// A module as the build makes them: plain data and its own entry point.
int calls = 0;

extern "C" int __attribute__((stdcall)) DllMainCRTStartup(void*, unsigned reason, void*) {
  calls += static_cast<int>(reason);
  return 1;
}
