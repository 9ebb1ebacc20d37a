// A unit cube as OBJ text: eight points, six quads with texture coordinates.
#pragma once

constexpr char kObjCube[] = "v -0.5 -0.5 0.5\nv 0.5 -0.5 0.5\nv 0.5 0.5 0.5\nv -0.5 0.5 0.5\n"
                            "v -0.5 -0.5 -0.5\nv 0.5 -0.5 -0.5\nv 0.5 0.5 -0.5\nv -0.5 0.5 -0.5\n"
                            "vt 0 0\nvt 0.25 0\nvt 0.25 0.25\nvt 0 0.25\nvt 0.5 0\nvt 0.5 0.25\n"
                            "f 1/1 2/2 3/3 4/4\nf 6/1 5/2 8/3 7/4\nf 5/1 1/2 4/3 8/4\n"
                            "f 2/2 6/5 7/6 3/3\nf 4/1 3/2 7/3 8/4\nf 5/1 6/2 2/3 1/4\n";
