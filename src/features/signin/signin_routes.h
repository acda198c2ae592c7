#pragma once

// Registers the sign-in screens with the router: "/" (the splash), "/windows-login", "/login"
// and "/otp". Start-up calls it once; again is harmless.
void registerSignInScreens();
