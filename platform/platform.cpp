// The platform library's areas live in their own folders (platform/imaging, ...).
