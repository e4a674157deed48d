// The toolkit's redisplay calls for programs that draw one frame on request
// and have no event loop: the key functions install the idle callback and
// the frame removes it, and nothing waits for either.
#include <GL/glut.h>

extern "C" {

void glutIdleFunc(void (*)()) {}
void glutPostRedisplay() {}

}  // extern "C"
