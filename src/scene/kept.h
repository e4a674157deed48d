// The kept solid: what the solid's batch left on each pixel and the depths
// after it, so that a frame of the same view can lay them again.
#pragma once
