/* Preloaded into the program by the end-to-end flows: libraries stay mapped
 * until the process ends, so that the leak check at a normal exit can still
 * name the GL driver's frames (and the suppressions apply) after the driver
 * was unloaded. */
int dlclose(void* handle)
{
    (void)handle;
    return 0;
}
