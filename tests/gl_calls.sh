#!/bin/sh
# Lists the gl*/glut* symbols the program uses and fails on any outside the
# set it is meant to call; the viewer must link the shared libGL and freeglut.
lib="$1"; bin="$2"
allowed="glClearColor glClear glViewport glLoadIdentity glOrtho glPointSize glBegin glEnd
glColor4f glVertex2i glRasterPos2i glFlush glutInit glutInitWindowPosition glutInitWindowSize
glutInitDisplayMode glutCreateWindow glutDisplayFunc glutReshapeFunc glutKeyboardFunc
glutSpecialFunc glutMouseFunc glutMotionFunc glutIdleFunc glutPostRedisplay glutMainLoop glutBitmapCharacter glutBitmap9By15"
used=$( { nm -u "$lib"; nm -u "$bin"; } | awk '{print $NF}' | grep -E '^glu?t?[A-Z0-9]' | sort -u)
[ -n "$used" ] || { echo "no graphics symbols found: nm missing?"; exit 1; }
bad=0
for s in $used; do
  echo "$allowed" | tr ' ' '\n' | grep -qx "$s" || { echo "unexpected call: $s"; bad=1; }
done
ldd "$bin" | grep -q 'libGL\.so' || { echo "not linked against the shared libGL"; bad=1; }
ldd "$bin" | grep -q 'libglut\.so' || { echo "not linked against the shared freeglut"; bad=1; }
[ $bad -eq 0 ] && echo "graphics calls used: $(echo $used | wc -w), all allowed; shared libGL and freeglut"
exit $bad
