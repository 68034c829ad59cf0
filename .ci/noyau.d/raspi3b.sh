# shellcheck shell=bash disable=SC2034,SC2154 # a machine's table: .ci/noyau reads its names and sets arbre_modifie
# Test machine B: an emulated Raspberry Pi 3 Model B under qemu-system-aarch64 -M raspi3b (TCG),
# Debian's arm64 kernel. The Pi's own drivers: pinctrl-bcm2835 (gpiochip0, lines named GPIO0...)
# and the PL011 (ttyAMA0); the program is the aarch64 one users install. Read by .ci/noyau.

architecture_debian=arm64
saveur_noyau=arm64
image_noyau='boot/vmlinuz-*'
arbre_materiel='usr/lib/linux-image-*/broadcom/bcm2837-rpi-3-b.dtb'
# The PL011's bluetooth child makes the port a serdev controller, with no ttyAMA0: removed, the
# port is a plain tty. QEMU 7.2's raspi3b has no I2C controller; an i2c0 alias reserves bus
# number 0, so the stub's adapter becomes 1 and devtmpfs makes /dev/i2c-1.
editions_arbre=(  # fdtput's options, then what follows the file name
    "-r:/soc/serial@7e201000/bluetooth"
    "-t s:/aliases i2c0 /soc/i2c@7e205000"
)

# Debian's arm64 configuration has no i2c-stub: built out of tree with the cross compiler.
modules_construits=(i2c-stub)

modules_i2c=(i2c-dev i2c-stub)
modules_capteur=(lm75)
modules_gpio=()
puces_simulees=0                   # the SoC's own pin controller
puce_gpio='/dev/gpiochip0 (pinctrl-bcm2835)'  # as quento-diagnostic names it: the SoC's pin controller

console=ttyS1                      # the mini UART
port_invite=ttyAMA0                # the PL011

cas=(i2c_absent capteur_pris port_absent marche deux_pairs retard port_exclusif port_quento port_garde bilan_garde delai raccroche
    bilan_sain bilan_capteur bilan_tenu)

# The first serial port is the PL011 (the module's line), the second the mini UART (console).
# The guest cannot switch the board off: the harness ends QEMU once the end marker is seen.
commande_qemu() {  # $1 kernel, $2 initramfs, $3 command line, $4 the twin's socket
    # exec: the harness ends QEMU by the id of the process that runs this
    exec qemu-system-aarch64 -M raspi3b -accel tcg,thread=single -display none -monitor none \
        -kernel "$1" -dtb "$arbre_modifie" -initrd "$2" -append "$3" \
        -chardev socket,id=module,path="$4",reconnect=1 -serial chardev:module \
        -chardev stdio,id=console,signal=off -serial chardev:console
}
