#include "project/Halvane.h"

#include "project/EmbeddedData.h"
#include "project/Factory.h"

namespace project
{
vexa::Product describeProduct()
{
    vexa::Product product;

    product.info.companyName = "Brannox";
    product.info.productName = "ZT Halvane v1";
    product.info.version = "1.0.0";
    product.info.networkFactory = std::make_shared<Factory>();
    product.info.compiledNetworkIds = product.info.networkFactory->getNodeIds();
    product.tailLengthSeconds = 10.0;

    // What a script's Server.isOnline asks in turn: a plain address, then a secure one.
    product.info.onlineCheckAddresses = { "http://connectivitycheck.gstatic.com/generate_204", "https://example.org" };

    product.audioFiles = embedded::getAudioResources();
    product.images = embedded::getImageResources();
    product.sampleMaps = embedded::getSampleMapResources();
    product.midiFiles = embedded::getMidiFilesResources();
    product.preset = embedded::getPreset();
    return product;
}
} // namespace project
