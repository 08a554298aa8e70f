// A global object whose constructor no start-up code would run.
int Answer();

struct Counted {
  Counted() : value(Answer()) {}
  int value;
};
Counted counted;

int Answer() { return 42; }

extern "C" int __attribute__((stdcall)) DllMainCRTStartup(void*, unsigned, void*) { return counted.value; }
