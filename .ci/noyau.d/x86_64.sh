# shellcheck shell=bash disable=SC2034 # a machine's table: its names are read by .ci/noyau
# Test machine A: a PC under qemu-system-x86_64 (TCG), Debian's amd64 kernel. Its GPIO chips are
# the kernel's simulator, its UART an 8250, its I2C adapter the stub; the programs are x86_64 ones.
# Read by .ci/noyau; every name below is what differs from the other machine.

architecture_debian=amd64
saveur_noyau=amd64                 # linux-image-VERSION-SAVEUR-unsigned
image_noyau='boot/vmlinuz-*'       # inside the image package
arbre_materiel=                    # the PC describes itself (ACPI): no device tree
editions_arbre=()

# Modules out of tree: Debian's amd64 kernels have no gpio-sim. The interrupt simulator it needs
# is linked into the same module, its one call to an unexported function replaced by the
# exported handler that does the same.
modules_construits=(gpio-sim)

# Modules loaded by the guest, by stage; their dependencies are found in the modules themselves.
# i2c-piix4 first: the PIIX4's SMBus becomes adapter 0, so the stub's is 1 (/dev/i2c-1).
modules_i2c=(i2c-piix4 i2c-dev i2c-stub)
modules_capteur=(lm75)
modules_gpio=(configfs gpio-sim)
puces_simulees=1                   # the guest makes its chips through gpio-sim's configfs
puce_gpio='/dev/gpiochip1 (gpio-sim.1:node0)'  # as quento-diagnostic names it: the simulator's second chip, the Pi's

console=ttyS0
port_invite=ttyS1                  # presented to the program as /dev/ttyAMA0

# Cases run in this guest, in this order (the guest script holds them).
cas=(i2c_absent capteur_pris gpio_absent gpio_autre port_absent marche deux_pairs retard port_exclusif port_quento port_garde bilan_garde delai raccroche
    bilan_sain bilan_capteur bilan_tenu)

# The emulated machine: the first serial port carries the console, the second the module's line.
commande_qemu() {  # $1 kernel, $2 initramfs, $3 command line, $4 the twin's socket
    # exec: the harness ends QEMU by the id of the process that runs this
    exec qemu-system-x86_64 -M pc -accel tcg -smp 1 -m 256 -display none -monitor none -no-reboot \
        -kernel "$1" -initrd "$2" -append "$3" \
        -chardev stdio,id=console,signal=off -serial chardev:console \
        -chardev socket,id=module,path="$4",reconnect=1 -serial chardev:module
}
