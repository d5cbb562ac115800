// The media library's modules live beside this file (media/*.cpp).
