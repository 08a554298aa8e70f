/*
 * Runs a routine on a new thread with a chosen stack size and blocks until that thread ends. On
 * Windows this goes through CreateThread, and elsewhere through pthreads. Both paths hand a Job in
 * the caller's frame to a Start trampoline, which calls the routine. The Job stays valid because
 * the caller always waits for or joins the thread before it returns. ExecuteOnSmallStack wraps one
 * Execute call this way and carries the call's result back through an Execution record.
 */
#include "tests/mirror/small_stack_thread.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace orvel::mirror_test {

namespace {

struct Job {
  void (*routine)(void*);
  void* argument;
};

#if defined(_WIN32)
DWORD WINAPI Start(void* job) {
  static_cast<Job*>(job)->routine(static_cast<Job*>(job)->argument);
  return 0;
}
#else
void* Start(void* job) {
  static_cast<Job*>(job)->routine(static_cast<Job*>(job)->argument);
  return nullptr;
}
#endif

}  // namespace

bool RunOnSmallStack(std::size_t stackBytes, void (*routine)(void*), void* argument) {
  Job job{routine, argument};
#if defined(_WIN32)
  // std::thread cannot choose a stack size; a reservation of this size is
  // all the thread can ever grow to.
  HANDLE thread = CreateThread(nullptr, stackBytes, Start, &job, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) return false;
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return true;
#else
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_t thread;
  // A size below the platform's minimum makes pthread_attr_setstacksize fail, so the run reports
  // false rather than running on a default stack.
  const bool started = pthread_attr_setstacksize(&attributes, stackBytes) == 0 &&
                       pthread_create(&thread, &attributes, Start, &job) == 0;
  // Destroying the attributes does not affect a thread already created from them, so this cleanup
  // happens on the success and failure paths alike.
  pthread_attr_destroy(&attributes);
  if (!started) return false;
  pthread_join(thread, nullptr);
  return true;
#endif
}

namespace {

struct Execution {
  I3DExSceneOperation8* object;
  SceneNode* node;
  bool result;
};

void Execute(void* execution) {
  auto* run = static_cast<Execution*>(execution);
  // Unlike the fixture's Run, this call passes zero for every argument besides the node.
  run->result = run->object->Execute(0, run->node, 0, 0, 0);
}

}  // namespace

bool ExecuteOnSmallStack(std::size_t stackBytes, I3DExSceneOperation8* object, SceneNode* node, bool* result) {
  Execution execution{object, node, false};
  if (!RunOnSmallStack(stackBytes, Execute, &execution)) return false;
  *result = execution.result;
  return true;
}

}  // namespace orvel::mirror_test
